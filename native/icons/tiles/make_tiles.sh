#!/usr/bin/env bash
# Writes the thirteen file-type tiles (120 by 120 SVG drawings) beside this script.
set -euo pipefail
cd "$(dirname "$0")"
tile() {  # name label colour
  cat > "$1.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">
  <rect x="4" y="4" width="112" height="112" rx="18" fill="$3"/>
  <path d="M38 24 H70 L86 40 V92 a4 4 0 0 1 -4 4 H38 a4 4 0 0 1 -4 -4 V28 a4 4 0 0 1 4 -4 Z" fill="#ffffff" fill-opacity="0.9"/>
  <path d="M70 24 V40 H86 Z" fill="#ffffff" fill-opacity="0.55"/>
  <text x="60" y="80" font-family="sans-serif" font-size="$4" font-weight="700" text-anchor="middle" fill="$3">$2</text>
</svg>
SVG
}
tile default "FILE" "#6b7280" 15
tile 3mf "3MF" "#2563eb" 17
tile ai "AI" "#ea580c" 20
tile bmp "BMP" "#0d9488" 17
tile dxf "DXF" "#9333ea" 17
tile glb "GLB" "#1d4ed8" 17
tile jpg "JPG" "#0f766e" 17
tile lbrn2 "LBRN2" "#c2410c" 12
tile obj "OBJ" "#3b82f6" 17
tile png "PNG" "#059669" 17
tile stl "STL" "#2f6df6" 17
tile svg "SVG" "#7c3aed" 17
tile xcs "XCS" "#dc2626" 17
