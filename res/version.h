/* Version numbers of the vxqaevum plug-in: the one place they are set.
 * Plain #defines only, so that both the C++ sources and windres can
 * include this file. */
#ifndef VXQ_VERSION_H
#define VXQ_VERSION_H

#define VXQ_VERSION_MAJOR 1
#define VXQ_VERSION_MINOR 2
#define VXQ_VERSION_PATCH 2
#define VXQ_VERSION_BUILD 0

/* File version; also the fixed (binary) product version. */
#define VXQ_VERSION_STRING "1.2.2.0"

/* The ProductVersion string differs from the fixed product version on
 * purpose: the product as a whole is still at 1.0.0.0. */
#define VXQ_PRODUCT_VERSION_STRING "1.0.0.0"

#endif /* VXQ_VERSION_H */
