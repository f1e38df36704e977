/*
 * Why a stream could not be opened or saved: an OpenStream that answers 0 and
 * a CloseStream that answers false leave the reason in errno, the system's
 * code, or this code of the host's where the system has none: the name holds
 * something that is no regular file (a folder, a FIFO, a device, a socket).
 * Beyond every code of the system's.
 */
#ifndef HOSTAPI_STREAMERRORS_H
#define HOSTAPI_STREAMERRORS_H

enum { ZqErrorNotRegularFile = 0x5A51 };

#endif
