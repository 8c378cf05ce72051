// The reporter of a probe of `vxqhost check`, the process "vxqhost
// check-probe RULE PLUGIN" that loads the plug-in afresh and tries one rule
// on it (the command is CheckProbe_win32.cpp, the rules are in
// CheckRules_win32.h). It reports to its parent on a channel of its own
// (ChildProcess_win32.h), never on its standard output, which is the
// plug-in's as much as its own. Its records, one a line:
//
//     step WHAT      the call it is about to make ("VXQ_GetMenuInfo(null)")
//     fail REASON    a fault of the rule (UTF-8)
//     untried        the rule found none of the operations it calls
//     end            written once, after the rule's work and the unloading
//                    have returned
//
// After each "step" and after "end" it signals its parent, which runs it
// as its debugger, with an exception the parent takes as its own
// (kProbeSignal, ProbeRecords.h): the records name the calls and the
// faults, the signals and what else the debugger sees (the module mapped
// and unloaded) show that they were made. A probe whose end the debugger
// did not see was ended by the plug-in (or crashed, or was ended for
// hanging) in the last step it signalled, whatever it printed or wrote.
#pragma once

#include <string>

#include "host/win32/PluginModule_win32.h"

namespace vxq::host {

// Takes the report channel check handed down to this process; false when
// there is none (the probe was not started by check).
bool OpenProbeChannel();

class Probe {
 public:
  explicit Probe(const PluginModule& plugin) : plugin_(plugin) {}
  const PluginModule& plugin() const { return plugin_; }

  // Reports the call about to be made, UTF-8: the fault should it crash,
  // hang or end the process.
  void Step(const std::string& what);
  std::size_t steps() const { return steps_; }

  // Reports a fault of the rule.
  void Fail(const std::u16string& reason);
  void Fail(const std::string& reason);  // UTF-8
  // Reports that the rule found none of the operations it calls.
  void Untried();
  // Reports the end, once the rule's work and the unloading have returned.
  void End();
  bool failed() const { return faults_ != 0; }
  std::size_t faults() const { return faults_; }

 private:
  const PluginModule& plugin_;
  std::size_t steps_ = 0;
  std::size_t faults_ = 0;
};

}  // namespace vxq::host
