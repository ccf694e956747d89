/*
 * Prints a status as a headline with its code and meaning, then where it was raised and the items
 * attached to it, leaving out the parts the status does not have. A separate helper words counts
 * for messages.
 */
#include "host/statusReport.h"

#include "platform/ertrc/tStatusDescription.h"
#include "platform/stdsc/statusText.h"

namespace nACQHOST {

namespace {

// The path from the project's root, where the build left the whole path.
const char* projectPath(const char* file) {
  const std::string_view path(file);
  // The order of this list decides, not the place in the path: the first folder that occurs wins,
  // at its last occurrence. "/build/host/main.cpp" gives "host/main.cpp".
  for (const std::string_view folder : {"/source/", "/platform/", "/simulator/", "/host/"}) {
    const std::size_t at = path.rfind(folder);
    if (at != std::string_view::npos) return file + at + 1;
  }
  return file;
}

}  // namespace

void printStatus(std::FILE* out, const nERTRC100::tStatus2& status) {
  const i32 code = status.getCode();
  std::string_view text = nSTDSC100::statusText(code);
  if (text.empty()) text = "no description";
  // A string view need not end in a zero, so its length goes along as the precision.
  std::fprintf(out, "%s %d: %.*s\n", code < 0 ? "error" : "warning", code, static_cast<int>(text.size()),
               text.data());
  if (status.getFile() != nullptr) {
    std::fprintf(out, "  raised by %s at %s:%d\n",
                 status.getComponent() != nullptr ? status.getComponent() : "?",
                 projectPath(status.getFile()), status.getLine());
  }
  const nERTRC100::tStatusDescription* description = status.getDescription();
  if (description == nullptr) return;
  for (std::size_t i = 0; i < description->getItemCount(); ++i) {
    const nERTRC100::tStatusDescription::tItem& item = description->getItem(i);
    std::fprintf(out, "  item %u: %.*s\n", item.key, static_cast<int>(item.text.size()), item.text.c_str());
  }
}

std::string counted(u64 count, const char* noun, const char* plural) {
  // Zero takes the plural, as in "0 scans".
  if (count == 1) return "1 " + std::string(noun);
  return std::to_string(count) + " " + (plural != nullptr ? plural : std::string(noun) + "s");
}

}  // namespace nACQHOST
