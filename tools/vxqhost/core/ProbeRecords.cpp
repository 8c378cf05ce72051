#include "ProbeRecords.h"

#include <utility>

namespace vxqhost {

std::string ProbeRecord(std::string_view key, std::string_view kind, std::string_view text) {
  std::string record = std::string(key) + std::string(kind);
  if (!text.empty()) record += " " + std::string(text);
  for (char& c : record)
    if (c == '\n' || c == '\r') c = ' ';
  return record + '\n';
}

ProbeReport ReadProbeRecords(const std::vector<std::string>& records, std::string before) {
  ProbeReport report;
  report.lastStep = std::move(before);
  for (const std::string& record : records) {
    const std::size_t space = record.find(' ');
    const std::string kind = record.substr(0, space);
    const std::string text = space == std::string::npos ? "" : record.substr(space + 1);
    if (kind == "step") report.lastStep = text;
    if (kind == "fail") report.failures.push_back(text);
    if (kind == "untried") report.untried = true;
    if (kind == "end") report.ended = true;
  }
  return report;
}

}  // namespace vxqhost
