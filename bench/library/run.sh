#!/usr/bin/env bash
# Times the model list through the command driver against the sqlite3 tool.
#
# Builds a vault of 100,000 models (about 30 % linked to 3,000 projects, with
# varied names, categories and maker categories) in a temporary HOME, then
# times get_models with no filter, with search "bracket" and with one
# projectId: through the driver (start-up, query, JSON for every row) and
# through the sqlite3 tool running the list statement with DISTINCT on the
# same file, output sent to /dev/null in both cases. Prints the median of each
# and the ratio driver / sqlite3.
#
# Usage: bench/library/run.sh [driver] [runs]
#   driver  path of kelvane-invoke (default $KELVANE_INVOKE or build/kelvane-invoke)
#   runs    timed runs per query and tool (default 7)
set -euo pipefail

repo="$(cd "$(dirname "$0")/../.." && pwd)"
driver="${1:-${KELVANE_INVOKE:-$repo/build/kelvane-invoke}}"
runs="${2:-7}"
models=100000
projects=3000
linked=30000

[ -x "$driver" ] || { echo "driver not found: $driver (build it first)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "sqlite3 not installed (scripts/deps.sh)" >&2; exit 1; }

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
db="$home/Documents/Kelvane/db/vault.db"

# Start-up makes the vault and the schema (with its indexes).
echo '{"cmd":"initialize_vault","args":{}}' | HOME="$home" "$driver" >/dev/null
vault="$home/Documents/Kelvane"

sqlite3 "$db" <<SQL
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $projects)
INSERT INTO projects (id, name, created_at, folder_path, notes)
SELECT printf('p%07d', i), 'Project ' || i,
       strftime('%Y-%m-%dT%H:%M:%S+00:00', 1700000000 + i * 60, 'unixepoch'),
       '$vault/projects/' || printf('p%07d', i), ''
FROM n;

CREATE TEMP TABLE words(k INTEGER PRIMARY KEY, w TEXT);
INSERT INTO words(w) VALUES ('Bracket'), ('Gear'), ('Hinge'), ('Vase'), ('Clip'),
  ('Knob'), ('Spacer'), ('Mount'), ('Box'), ('Lid'), ('Stand'), ('Hook'), ('Panel'),
  ('Sign'), ('Coaster'), ('Frame'), ('wall_bracket'), ('Dragon'), ('Owl'), ('Bolt');
CREATE TEMP TABLE exts(k INTEGER PRIMARY KEY, e TEXT, c TEXT);
INSERT INTO exts(e, c) VALUES ('stl', 'THREE_D'), ('3mf', 'THREE_D'), ('obj', 'THREE_D'),
  ('svg', 'LASER_VECTOR'), ('dxf', 'LASER_VECTOR'), ('png', 'LASER_RASTER'),
  ('jpg', 'LASER_RASTER'), ('pdf', 'OTHER');
CREATE TEMP TABLE makers(k INTEGER PRIMARY KEY, m TEXT);
INSERT INTO makers(m) VALUES ('functional'), ('decorative'), ('mechanical'), ('miniature'),
  ('prop'), ('tool'), ('replacement'), ('gadget'), ('art'), ('other');

WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $models)
INSERT INTO models (id, name, description, category, extension, original_filename, file_path,
                    thumbnail_path, metadata, maker_category, created_at, updated_at)
SELECT printf('m%07d', i),
       (SELECT w FROM words WHERE k = 1 + (i * 7) % 20) || ' ' || i,
       CASE WHEN i % 3 = 0 THEN NULL ELSE 'A printable part, revision ' || (i % 11) END,
       (SELECT c FROM exts WHERE k = 1 + i % 8),
       (SELECT e FROM exts WHERE k = 1 + i % 8),
       (SELECT w FROM words WHERE k = 1 + (i * 3) % 20) || '_' || i || '.' ||
         (SELECT e FROM exts WHERE k = 1 + i % 8),
       '$vault/models/' || printf('m%07d', i) || '/files/' || printf('m%07d', i) || '.' ||
         (SELECT e FROM exts WHERE k = 1 + i % 8),
       CASE WHEN i % 2 = 0 THEN '$vault/models/' || printf('m%07d', i) || '/images/' ||
         printf('m%07d', i) || '.png' END,
       '{"file_size":' || (1000 + i * 37 % 900000) || '}',
       (SELECT m FROM makers WHERE k = 1 + i % 10),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', 1700000000 + (i * 7919) % $models * 10, 'unixepoch'),
       strftime('%Y-%m-%dT%H:%M:%S+00:00', 1700000000 + (i * 7919) % $models * 10, 'unixepoch')
FROM n;

-- Every model with i % 10 < 3 is linked to one project: 30 % of the library.
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $models)
INSERT INTO project_models (id, project_id, model_id)
SELECT printf('l%07d', i), printf('p%07d', (i / 10) % $projects), printf('m%07d', i)
FROM n WHERE i % 10 < 3;
SQL

project="p0000042"
head_sql="SELECT DISTINCT m.id, m.name, m.description, m.category, m.extension, m.original_filename, m.file_path, m.thumbnail_path, m.metadata, m.maker_category, m.created_at, m.updated_at, (SELECT pm2.project_id FROM project_models pm2 WHERE pm2.model_id = m.id LIMIT 1) as project_id FROM models m"
declare -A sql_of args_of
sql_of[all]="$head_sql ORDER BY m.created_at DESC;"
args_of[all]='{}'
sql_of[search]=".param set ?1 '%bracket%'
$head_sql WHERE (m.name LIKE ?1 OR m.original_filename LIKE ?1) ORDER BY m.created_at DESC;"
args_of[search]='{"search":"bracket"}'
sql_of[project]=".param set ?1 '$project'
$head_sql JOIN project_models pm ON pm.model_id = m.id WHERE pm.project_id = ?1 ORDER BY m.created_at DESC;"
args_of[project]="{\"projectId\":\"$project\"}"

now_ms() { date +%s%N | awk '{ printf "%.3f", $1 / 1e6 }'; }
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

time_driver() {
  local start end
  start=$(now_ms)
  echo "{\"cmd\":\"get_models\",\"args\":$1}" | HOME="$home" "$driver" >/dev/null
  end=$(now_ms)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", b - a }'
}
time_sqlite() {
  local start end
  start=$(now_ms)
  printf '%s\n' "$1" | sqlite3 "$db" >/dev/null
  end=$(now_ms)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", b - a }'
}

# Check that both answer the same number of rows before timing.
for q in all search project; do
  n_driver=$(echo "{\"cmd\":\"get_models\",\"args\":${args_of[$q]}}" | HOME="$home" "$driver" |
             grep -o '"id":"m[0-9]*"' | wc -l)
  n_sqlite=$(printf '%s\n' "${sql_of[$q]}" | sqlite3 "$db" | wc -l)
  [ "$n_driver" = "$n_sqlite" ] || { echo "$q: driver $n_driver rows, sqlite3 $n_sqlite" >&2; exit 1; }
done

printf '%-8s %7s %12s %12s %7s\n' query rows driver_ms sqlite3_ms ratio
for q in all search project; do
  n=$(printf '%s\n' "${sql_of[$q]}" | sqlite3 "$db" | wc -l)
  d=(); s=()
  for ((r = 0; r < runs; r++)); do
    d+=("$(time_driver "${args_of[$q]}")")
    s+=("$(time_sqlite "${sql_of[$q]}")")
  done
  dm=$(printf '%s\n' "${d[@]}" | median)
  sm=$(printf '%s\n' "${s[@]}" | median)
  ratio=$(awk -v a="$dm" -v b="$sm" 'BEGIN { printf "%.2f", a / b }')
  printf '%-8s %7s %12s %12s %7s\n' "$q" "$n" "$dm" "$sm" "$ratio"
done
