// Questions a host asks about a heap without trusting the pointer asked
// about.
#pragma once

#include <windows.h>

namespace vxq::host {

// Whether `pointer` lies in memory of `heap`: in one of its regions or in
// one of its blocks (large blocks live outside the regions). The heap's
// own list is walked rather than asking HeapValidate about a foreign
// pointer, which makes the heap read the header in front of it: that read
// may hit memory that is not there, and on Windows a failed validation
// breaks into an attached debugger.
bool InHeap(HANDLE heap, const void* pointer);

// What is allocated in a heap right now, walked block by block.
struct HeapUse {
  SIZE_T blocks = 0;
  SIZE_T bytes = 0;
  SIZE_T committed = 0;  // bytes the heap's regions hold committed
};
HeapUse BusyBlocks(HANDLE heap);

}  // namespace vxq::host
