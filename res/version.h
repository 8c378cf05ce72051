/* Version numbers of the vxqaevum plug-in: the one place they are set.
 * Plain #defines only, so that the C++ sources and windres can include
 * this file; CMake reads the four numbers from it for project(VERSION) and
 * hands them on to the scripts and tests (see CMakeLists.txt). */
#ifndef VXQ_VERSION_H
#define VXQ_VERSION_H

#define VXQ_VERSION_MAJOR 1
#define VXQ_VERSION_MINOR 2
#define VXQ_VERSION_PATCH 2
#define VXQ_VERSION_BUILD 0

/* The numbers as a text, "1.2.2.0": the file version's string; also the
 * fixed (binary) product version. */
#define VXQ_VERSION_TEXT_(n) #n
#define VXQ_VERSION_TEXT(n) VXQ_VERSION_TEXT_(n)
#define VXQ_VERSION_STRING                                                   \
  VXQ_VERSION_TEXT(VXQ_VERSION_MAJOR) "." VXQ_VERSION_TEXT(VXQ_VERSION_MINOR) \
  "." VXQ_VERSION_TEXT(VXQ_VERSION_PATCH) "." VXQ_VERSION_TEXT(VXQ_VERSION_BUILD)

/* The ProductVersion string differs from the fixed product version on
 * purpose: the product as a whole is still at 1.0.0.0. */
#define VXQ_PRODUCT_VERSION_STRING "1.0.0.0"

#endif /* VXQ_VERSION_H */
