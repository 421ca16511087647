/*
 * Io returns the table a test installed, if any, else the system's own.
 */
#include "port_io.h"

namespace zvp {
namespace {
const PortIo* g_io = nullptr;
}

const PortIo& Io() { return g_io != nullptr ? *g_io : SystemPortIo(); }

void SetPortIoForTesting(const PortIo* io) { g_io = io; }

}  // namespace zvp
