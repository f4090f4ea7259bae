/*
 * Writes small /bin/sh scripts that stand in for programs the tested code launches, and reads back
 * what they recorded. write_fake_program's script can first wait for a gate file, then writes each
 * argument followed by a NUL into a .part file. It then renames that file onto the record, so
 * recorded_arguments, polling every 20 ms, sees either no record or the whole one.
 * write_fake_xdg_mime's script appends each question to a log and answers according to its second
 * argument.
 */
#include "fake_program.h"

#include <sys/stat.h>

#include <thread>

#include "driver_harness.h"

namespace kelvane::testing {

void write_fake_program(const std::string& path, const std::string& record, int exit_code,
                        const std::string& gate) {
  std::string script = "#!/bin/sh\n";
  if (!gate.empty()) {
    // 600 rounds of 0.05 s bound the wait to about 30 s.
    script += "i=0\nwhile [ ! -e '" + gate + "' ] && [ $i -lt 600 ]; do\n";
    script += "  /bin/sleep 0.05; i=$((i+1))\ndone\n";
  }
  script += "out='" + record + "'\n";
  script += ": > \"$out.part\"\n";
  // NUL separators let arguments keep spaces, quotes or line breaks.
  script += "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.part\"; done\n";
  script += "/bin/mv \"$out.part\" \"$out\"\n";
  script += "exit " + std::to_string(exit_code) + "\n";
  write_file(path, script);
  chmod(path.c_str(), 0755);
}

void write_fake_xdg_mime(const std::string& path, const std::string& questions,
                         const std::string& file_type, const std::string& handler, int exit_code) {
  std::string script = "#!/bin/sh\n";
  script += "printf '%s\\n' \"$*\" >> '" + questions + "'\n";
  script += "case \"$2\" in\n";
  script += "  filetype) printf '%s\\n' '" + file_type + "' ;;\n";
  script += "  default) printf '%s' '" + handler + "' ;;\n";
  script += "esac\n";
  script += "exit " + std::to_string(exit_code) + "\n";
  write_file(path, script);
  chmod(path.c_str(), 0755);
}

std::optional<std::vector<std::string>> recorded_arguments(const std::string& record,
                                                           std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!exists(record)) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string bytes = read_file(record);
  std::vector<std::string> args;
  size_t start = 0;
  // Any piece after the last NUL is dropped. "a\0b\0" gives {"a","b"} and an empty record gives an
  // empty list.
  for (size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
    args.push_back(bytes.substr(start, nul - start));
    start = nul + 1;
  }
  return args;
}

}  // namespace kelvane::testing
