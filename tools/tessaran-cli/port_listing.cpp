/*
 * Builds the text and JSON reports of the `ports` command from per-port probes and the listed
 * adapters. ProbePort gathers a PortStatus from the port's route and a diagnosis of its device.
 * FormatPortListing and FormatAdapterListing turn lists of those and of serial::ListedAdapter into
 * aligned text lines, and PortListingJson turns the same two lists into one JSON object. The
 * helpers in the anonymous namespace build the per-item pieces: the cause-and-remedy text,
 * comma-joined COM names, and JSON objects in which a "device" field is added as a path.
 */
#include "port_listing.h"

#include <cstdio>

#include "json_object.h"
#include "serial/com_route.h"

namespace cli {
namespace {

// Joins the cause text and the remedy with "; ", so a diagnosis without a remedy gives the cause
// alone, with no trailing separator.
std::string AccessText(const PortStatus& port) {
  std::string text = serial::CauseText(port.diagnosis);
  if (const std::string remedy = serial::RemedyText(port.diagnosis); !remedy.empty()) {
    text += "; " + remedy;
  }
  return text;
}

std::string ComList(const std::vector<int>& numbers) {
  std::string text;
  // The separator is added only once text is non-empty, so {3, 5} gives the name of 3, ", ", then
  // the name of 5, and an empty vector gives an empty string.
  for (int n : numbers) text += (text.empty() ? "" : ", ") + serial::ComName(n);
  return text;
}

JsonObject Json(const std::vector<std::pair<std::string, std::string>>& fields) {
  JsonObject o;
  for (const auto& [key, value] : fields) {
    // Only the "device" key goes through AddPath; every other diagnosis field is added as a plain
    // value, in the order the pairs arrive.
    if (key == "device") {
      o.AddPath(key, value);
    } else {
      o.Add(key, value);
    }
  }
  return o;
}

JsonObject PortJson(const PortStatus& p) {
  JsonObject o;
  o.Add("com", serial::ComName(p.number)).Add("mapped", p.mapped);
  // The link target is written only for mapped ports, so an unmapped port's object has no
  // linkTarget key at all.
  if (p.mapped) o.AddPath("linkTarget", p.linkTarget);
  o.Add("state", Json(serial::DiagnosisFields(p.diagnosis)));
  return o;
}

JsonObject AdapterJson(const serial::ListedAdapter& l) {
  const serial::SerialAdapter& a = l.adapter;
  std::vector<std::string> coms;
  for (int n : l.comNumbers) coms.push_back(serial::ComName(n));
  return JsonObject()
      .AddPath("node", a.node)
      .AddPath("byId", a.byId)
      .Add("title", serial::AdapterTitle(a))
      .Add("driver", a.driver)
      .Add("vendorId", a.vendorId)
      .Add("productId", a.productId)
      .Add("manufacturer", a.manufacturer)
      .Add("product", a.product)
      .Add("serialNumber", a.serialNumber)
      .Add("comPorts", coms)
      .Add("state", Json(serial::DiagnosisFields(l.diagnosis)));
}

}  // namespace

PortStatus ProbePort(int32_t number) {
  const serial::ComRoute route = serial::RouteOf(number);
  PortStatus s;
  s.number = number;
  s.device = route.device;
  s.mapped = route.mapped;
  s.linkTarget = route.linkTarget;
  s.diagnosis = serial::DiagnoseDevice(route.device);
  // access and kind are copied from the diagnosis after it is made, so all three agree when
  // ProbePort returns.
  s.access = s.diagnosis.cause;
  s.kind = s.diagnosis.kind;
  return s;
}

std::string FormatPortListing(const std::vector<PortStatus>& ports, const std::string& portsFolder) {
  std::string out;
  bool denied = false;
  for (const PortStatus& p : ports) {
    // snprintf cuts a longer line, such as one with a very long link target, to the 1024-byte
    // buffer instead of writing past it.
    char line[1024];
    const std::string device = p.mapped ? p.device + " -> " + p.linkTarget : p.device;
    // COM%-2d pads the number to two columns and %-50s pads the device to fifty, so the access
    // texts line up while device strings stay within fifty characters.
    std::snprintf(line, sizeof line, "COM%-2d %-50s %s\n", static_cast<int>(p.number),
                  device.c_str(), AccessText(p).c_str());
    out += line;
    // The flag is set by a denied port whose diagnosis has an empty group, and once set it stays
    // set for the rest of the loop, so the hint is printed at most once.
    denied = denied || (p.access == PortAccess::Denied && p.diagnosis.group.empty());
  }
  if (denied) {
    out += "\nYou may not open some ports: add yourself to the 'dialout' group\n"
           "(sudo adduser $USER dialout) and log in again.\n";
  }
  out += "\nCOM<n> links are kept in " + portsFolder + "\n";
  return out;
}

std::string FormatAdapterListing(const std::vector<serial::ListedAdapter>& adapters) {
  std::string out = "\nSerial adapters:\n";
  // An empty list still gets the heading and the mapping hint at the end, with "none found"
  // between them.
  if (adapters.empty()) out += "  none found\n";
  for (const serial::ListedAdapter& l : adapters) {
    const serial::SerialAdapter& a = l.adapter;
    out += "  " + a.node + "  " + serial::AdapterTitle(a);
    // An adapter with no COM numbers reads "not mapped"; otherwise each COM number it is mapped to
    // is listed.
    out += l.comNumbers.empty() ? "  not mapped" : "  mapped to " + ComList(l.comNumbers);
    out += "  " + serial::CauseText(l.diagnosis) + "\n";
    if (!a.byId.empty()) out += "      by id:  " + a.byId + "\n";
    std::string about = "driver " + a.driver;
    // The USB ids are printed only when the vendor id is present, and the product id is then
    // printed as it stands, even when it is empty.
    if (!a.vendorId.empty()) about += ", USB " + a.vendorId + ":" + a.productId;
    if (!a.manufacturer.empty()) about += ", " + a.manufacturer;
    if (!a.serialNumber.empty()) about += ", serial number " + a.serialNumber;
    out += "      " + about + "\n";
    if (const std::string remedy = serial::RemedyText(l.diagnosis); !remedy.empty()) {
      out += "      " + remedy + "\n";
    }
  }
  out += "\nMap an adapter to COM<n> with: tessaran-cli ports map COM<n> DEVICE\n"
         "(or use it once with: tessaran-cli update --port DEVICE ...)\n";
  return out;
}

std::string PortListingJson(const std::vector<PortStatus>& ports,
                            const std::vector<serial::ListedAdapter>& adapters) {
  std::vector<JsonObject> portsJson, adaptersJson;
  for (const PortStatus& p : ports) portsJson.push_back(PortJson(p));
  for (const serial::ListedAdapter& a : adapters) adaptersJson.push_back(AdapterJson(a));
  // The folder is read here from serial::PortsFolder, whereas FormatPortListing takes it from its
  // caller.
  return JsonObject()
      .AddPath("portsFolder", serial::PortsFolder())
      .Add("ports", portsJson)
      .Add("adapters", adaptersJson)
      .Text();
}

}  // namespace cli
