#pragma once

#include <string>

namespace soccer {

// What an HTTP GET came back with. ok is true only for a finished transfer
// with a 2xx status; otherwise error says why ("HTTP 404", "body too large",
// "timed out after 5 s", the transport's own message, ...).
struct HttpResponse {
  bool ok = false;
  long status = 0;  // the final HTTP status; 0 when no answer arrived
  std::string body;
  std::string error;
};

}  // namespace soccer
