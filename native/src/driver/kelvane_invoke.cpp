// kelvane-invoke: the dispatcher without a window, for tests, benchmarks and
// checks from outside. It does start-up up to the shell with the HOME it is
// given, then reads one request per line on standard input:
//   {"cmd": "<name>", "args": <any JSON value>[, "payload": "bytes"]}
// and writes one line per request: {"ok":<answer>} or {"err":<answer>}.
// When start-up can't go on, it writes the reason to standard error and exits
// with status 101 before reading anything.
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "lib/dispatcher.h"
#include "lib/startup.h"
#include "models/json_writer.h"

namespace {

void write_error(const std::string& text) {
  std::string line = "{\"err\":";
  kelvane::append_json_string(line, text);
  line += "}\n";
  std::cout << line << std::flush;
}

}  // namespace

int main() {
  std::ios::sync_with_stdio(false);
  auto prepared = kelvane::prepare_vault();
  if (!prepared) {
    std::cerr << prepared.error() << std::endl;
    return kelvane::kFatalStatus;
  }
  auto state = std::move(*prepared);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    nlohmann::json request = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (request.is_discarded()) {
      write_error("request is not valid JSON");
      continue;
    }
    if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
      write_error("request must be an object with a string member \"cmd\"");
      continue;
    }
    kelvane::CommandArgs args;
    static const nlohmann::json kNull;
    if (auto payload = request.find("payload"); payload != request.end()) {
      if (*payload != "bytes") {
        write_error("\"payload\" may only be \"bytes\"");
        continue;
      }
      args.bytes_payload = true;
    } else if (auto a = request.find("args"); a != request.end()) {
      args.value = &*a;
    } else {
      args.value = &kNull;
    }
    const std::string& name = request["cmd"].get_ref<const std::string&>();
    auto answer = kelvane::dispatch_command(*state, name, args);
    if (!answer) {
      write_error(kelvane::command_not_found(name));
      continue;
    }
    // Written straight out: a list answer can be tens of megabytes.
    std::cout << (answer->ok ? "{\"ok\":" : "{\"err\":") << answer->json << "}\n" << std::flush;
  }
  return 0;
}
