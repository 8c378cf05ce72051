// A probe of `vxqhost check`: the process "vxqhost check-probe RULE PLUGIN"
// that loads the plug-in afresh and tries one rule on it (the rules are in
// CheckRules_win32.h). It reports on its standard output, one line per
// finding, for the parent to read (see ChildProcess_win32.h):
// "vxq-check:fail:REASON" for each fault, "vxq-check:pass" once at the end
// when there was none. Whatever else appears there is the plug-in's own.
//
// Before each call into the plug-in the rule notes what it is about to do
// (Step); should the call crash, the probe reports that call as the fault
// and ends.
#pragma once

#include <string>

#include "Plugin_win32.h"

namespace vxqhost {

using vxq::host::Plugin;

// The start of every line a probe writes for its parent.
inline constexpr char kProbeMark[] = "vxq-check:";

class Probe {
 public:
  explicit Probe(const Plugin& plugin) : plugin_(plugin) {}
  const Plugin& plugin() const { return plugin_; }

  // Notes the call about to be made, ASCII ("VXQ_GetMenuInfo(null)"): the
  // fault reported should it crash.
  void Step(const std::string& what);

  // Reports a fault of the rule.
  void Fail(const std::u16string& reason);
  void Fail(const std::string& reason);  // ASCII, or UTF-8 where it quotes a text
  bool failed() const { return failed_; }

 private:
  const Plugin& plugin_;
  bool failed_ = false;
};

}  // namespace vxqhost
