// On Windows COM<n> is the system's own name of the port: there is no ports
// folder and no link to follow.
#include "serial/com_route.h"

#include "port_name.h"

namespace serial {

std::string PortsFolder() { return {}; }

ComRoute RouteOf(int number) {
  ComRoute route;
  route.number = number;
  route.device = zvp::ResolvePortDevice(number);
  return route;
}

std::string ComLabel(int number) { return ComName(number); }

}  // namespace serial
