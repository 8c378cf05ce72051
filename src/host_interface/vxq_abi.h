/* The binary interface between a template host and a plug-in module: the
 * calling convention, the result codes, the three exchange records and the
 * exported operations. Everything the host dictates lives here and in the
 * module's .def file; a host includes this header as it is.
 *
 * Every operation is a 32-bit x86 stdcall function returning a signed 32-bit
 * result: VXQ_OK when it did its work, VXQ_FAILED when it refused (a record's
 * Size was wrong) or had no answer. The host allocates every record and sets
 * its Size before the call; the plug-in fills the text fields with WideTexts:
 * NUL-terminated UTF-16LE strings in blocks of the plug-in's own heap, which
 * only the plug-in releases. A text field may be null.
 */
#ifndef VXQ_ABI_H
#define VXQ_ABI_H

#include <stddef.h>
#include <stdint.h>

#define VXQ_CALL __stdcall

/* The plug-in's definitions are noexcept; a C++ host sees the same. */
#if defined(__cplusplus)
#define VXQ_NOTHROW noexcept
#else
#define VXQ_NOTHROW
#endif

#define VXQ_OK 0
#define VXQ_FAILED (-1)

/* A WideText: a NUL-terminated UTF-16LE string owned by the plug-in. */
typedef uint16_t VXQ_WideChar;

/* Which texts VXQ_GetVendorInfo produces; 0 asks for all four. */
#define VXQ_MASK_ID 1u
#define VXQ_MASK_NAME 2u
#define VXQ_MASK_AUTHOR 4u
#define VXQ_MASK_DESCRIPTION 8u

typedef struct VXQ_VendorInfo {
  int32_t Size;              /* host: must be 24 */
  VXQ_WideChar* Id;          /* plug-in: the identifier that names it in macros */
  VXQ_WideChar* Name;        /* plug-in: display name */
  VXQ_WideChar* Author;      /* plug-in: author */
  VXQ_WideChar* Description; /* plug-in: one-line description */
  uint32_t Mask;             /* host: VXQ_MASK_* bits of the texts wanted */
} VXQ_VendorInfo;

typedef struct VXQ_MenuInfo {
  int32_t Size;          /* host: must be 12 */
  VXQ_WideChar* Caption; /* plug-in: caption of the plug-in's menu item */
  VXQ_WideChar* Text;    /* plug-in: the template text the item offers */
} VXQ_MenuInfo;

typedef struct VXQ_ProcessData {
  int32_t Size;          /* host: must be 8 */
  VXQ_WideChar* OutData; /* plug-in: the macro's answer; written only on VXQ_OK */
} VXQ_ProcessData;

#if defined(__cplusplus)
#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(VXQ_VendorInfo) == 24 && offsetof(VXQ_VendorInfo, Mask) == 20,
              "VXQ_VendorInfo is 24 bytes, Mask at 20");
static_assert(sizeof(VXQ_MenuInfo) == 12 && offsetof(VXQ_MenuInfo, Text) == 8,
              "VXQ_MenuInfo is 12 bytes, Text at 8");
static_assert(sizeof(VXQ_ProcessData) == 8 && offsetof(VXQ_ProcessData, OutData) == 4,
              "VXQ_ProcessData is 8 bytes, OutData at 4");
#endif
extern "C" {
#endif

/* Answers one macro: Params is the macro's parameter text (null reads as
 * empty), Reserved is ignored. On VXQ_OK, Data->OutData holds the answer. */
int32_t VXQ_CALL VXQ_Process(const VXQ_WideChar* Params, void* Reserved,
                             VXQ_ProcessData* Data) VXQ_NOTHROW;
/* Gives back the answer block of a record VXQ_Process filled; returns VXQ_OK. */
int32_t VXQ_CALL VXQ_FreeProcess_OutData(VXQ_ProcessData* Data) VXQ_NOTHROW;
/* Fills Info's text fields named by Info->Mask, the others with null. */
int32_t VXQ_CALL VXQ_GetVendorInfo(VXQ_VendorInfo* Info) VXQ_NOTHROW;
/* Releases the texts of a record VXQ_GetVendorInfo filled; returns VXQ_OK. */
int32_t VXQ_CALL VXQ_FreeVendorInfo(VXQ_VendorInfo* Info) VXQ_NOTHROW;
/* Fills Menu's caption and template text. */
int32_t VXQ_CALL VXQ_GetMenuInfo(VXQ_MenuInfo* Menu) VXQ_NOTHROW;

/* The same operations as a host resolves them by name. */
typedef int32_t(VXQ_CALL* VXQ_ProcessFn)(const VXQ_WideChar*, void*, VXQ_ProcessData*);
typedef int32_t(VXQ_CALL* VXQ_FreeProcessOutDataFn)(VXQ_ProcessData*);
typedef int32_t(VXQ_CALL* VXQ_GetVendorInfoFn)(VXQ_VendorInfo*);
typedef int32_t(VXQ_CALL* VXQ_FreeVendorInfoFn)(VXQ_VendorInfo*);
typedef int32_t(VXQ_CALL* VXQ_GetMenuInfoFn)(VXQ_MenuInfo*);

#if defined(__cplusplus)
}
#endif

#endif /* VXQ_ABI_H */
