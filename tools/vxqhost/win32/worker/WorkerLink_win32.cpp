#include "vxqhost/win32/worker/WorkerLink_win32.h"

#include <atomic>
#include <cstring>

#include "host/core/Messages.h"
#include "host/core/TextPosition.h"
#include "host/core/Utf8.h"
#include "host/win32/PluginModule_win32.h"
#include "host/win32/WideTextReader_win32.h"
#include "vxqhost/win32/worker/WorkerChannel_win32.h"

namespace vxq::host {

namespace {

WorkerState* g_state = nullptr;

// The handle a command-line word names: the decimal value the supervisor
// wrote, which the worker inherited under the same value.
HANDLE HandleFrom(const std::u16string& word) {
  if (word.empty() || word.size() > 10) return nullptr;
  unsigned long value = 0;
  for (const char16_t c : word) {
    if (c < u'0' || c > u'9') return nullptr;
    value = value * 10 + (c - u'0');
  }
  return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value));
}

void Copy(char16_t (&to)[WorkerState::kText], std::u16string_view from) {
  const std::size_t length =
      from.size() < WorkerState::kText - 1 ? from.size() : WorkerState::kText - 1;
  std::memcpy(to, from.data(), length * sizeof(char16_t));
  to[length] = u'\0';
}

// A text of the block as it was last copied from a view its caller keeps
// unchanged for the run (PublishMacroCall): where that view is. The same
// view is not copied again: every macro of a run names the same plug-in
// file and template, and copying them for each cost more than the call of
// a plug-in that answers at once.
struct KeptText {
  const char16_t* data = nullptr;
  std::size_t size = 0;
};
KeptText g_keptPlugin, g_keptFile;

void CopyKept(char16_t (&to)[WorkerState::kText], std::u16string_view from, KeptText& kept) {
  if (kept.data == from.data() && kept.size == from.size()) return;
  Copy(to, from);
  kept = {from.data(), from.size()};
}

// A new value of the block's sequence, written after everything else of
// the call: stores reach the other process in the order they were made on
// x86 (the only target), so the compiler alone must be kept from moving
// them, and the locked increment of a full barrier is not needed for it.
void NextSequence() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_state->sequence = g_state->sequence + 1;
}

std::u16string Text(const char16_t (&from)[WorkerState::kText]) {
  std::size_t length = 0;
  while (length < WorkerState::kText && from[length] != u'\0') ++length;
  return std::u16string(from, length);
}

}  // namespace

void PublishCall(std::u16string_view plugin, std::u16string_view call, std::u16string_view place,
                 const CallSite* site) {
  if (g_state == nullptr) return;
  g_keptPlugin = g_keptFile = {};
  Copy(g_state->plugin, plugin);
  g_state->macroCall = 0;
  Copy(g_state->call, call);
  Copy(g_state->place, place);
  g_state->line = site != nullptr ? static_cast<LONG>(site->line) : 0;
  g_state->column = site != nullptr ? static_cast<LONG>(site->column) : 0;
  Copy(g_state->file, site != nullptr ? site->file : std::u16string_view());
  Copy(g_state->macro, site != nullptr ? site->macro : std::u16string_view());
  g_state->inCall = 1;
  NextSequence();
}

void PublishMacroCall(std::u16string_view plugin, MacroCall call, const CallSite& site) {
  if (g_state == nullptr) return;
  CopyKept(g_state->plugin, plugin, g_keptPlugin);
  // Its name is the supervisor's to say (RecordedCall): copying it cost as
  // much as the rest of the naming.
  g_state->macroCall = static_cast<LONG>(call);
  // The place is said in parts alone (RecordedCall puts them together):
  // its numbers change with every macro. The same place of the same
  // template is the same macro (the freeing after the call), whose text is
  // there already.
  const auto line = static_cast<LONG>(site.line), column = static_cast<LONG>(site.column);
  const bool sameMacro = g_keptFile.data == site.file.data() &&
                         g_keptFile.size == site.file.size() && g_state->line == line &&
                         g_state->column == column && g_state->place[0] == u'\0';
  g_state->place[0] = u'\0';
  g_state->line = line;
  g_state->column = column;
  CopyKept(g_state->file, site.file, g_keptFile);
  if (!sameMacro) Copy(g_state->macro, site.macro);
  g_state->inCall = 1;
  NextSequence();
}

void PublishNoCall() {
  if (g_state == nullptr) return;
  g_state->inCall = 0;
  NextSequence();
}

PluginCall RecordedCall(const WorkerState& state) {
  PluginCall call{Text(state.plugin),
                  Text(state.call),
                  Text(state.place),
                  Text(state.file),
                  static_cast<std::size_t>(state.line),
                  static_cast<std::size_t>(state.column),
                  Text(state.macro)};
  if (state.macroCall != 0)
    call.call = Say(Msg::kCallIn, {Ascii(state.macroCall == static_cast<LONG>(MacroCall::kProcess)
                                             ? kProcessExport
                                             : kFreeProcessOutDataExport)});
  if (call.line != 0) call.place = PlaceIn(call.file, call.line, call.column);
  return call;
}

bool AttachWorker(std::vector<std::u16string>& args, std::u16string& error) {
  error = Say(Msg::kWorkerIsInternal);
  if (args.size() < 4) return false;
  const HANDLE output = HandleFrom(args[1]);
  const HANDLE state = HandleFrom(args[2]);
  if (output == nullptr || state == nullptr) return false;
  void* view = MapViewOfFile(state, FILE_MAP_WRITE, 0, 0, sizeof(WorkerState));
  if (view == nullptr) return false;
  if (!AttachChannel(output)) {
    UnmapViewOfFile(view);
    return false;
  }
  // Not handed on to any process a plug-in starts.
  SetHandleInformation(state, HANDLE_FLAG_INHERIT, 0);
  g_state = static_cast<WorkerState*>(view);
  if (g_state->debuggerTakesReadFaults) LeaveReadFaultsToDebugger();
  args.erase(args.begin(), args.begin() + 3);
  return true;
}

bool IsWorker() { return HasChannel(); }

bool ClaimInterruption(WorkerState& state, Interruption who) {
  return InterlockedCompareExchange(&state.interruption, who, kNobodySays) == kNobodySays;
}

bool ClaimInterruption(Interruption who) {
  return g_state != nullptr && ClaimInterruption(*g_state, who);
}

bool SendToSupervisor(std::u16string_view text) {
  return SendToChannel(
      RingStream::kOutput,
      std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)));
}

void WorkFinished(int status) {
  if (g_state == nullptr) return;
  g_state->status = status;
  MemoryBarrier();
  g_state->finished = 1;
  MemoryBarrier();
  InterlockedIncrement(&g_state->sequence);
}

}  // namespace vxq::host
