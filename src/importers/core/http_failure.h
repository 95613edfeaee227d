#pragma once
// How a failed page request is described to the DJ.

#include <string>

namespace djv {

// The standard reason phrase of an HTTP status ("Not Found" for 404), for
// answers that carry none (HTTP/2 has no reason phrases). Empty when the
// status has no standard phrase.
std::string standard_reason_phrase(int status);

// "404 Client Error: Not Found for url: https://..." for an error status
// (the reason phrase of the answer, or the standard one when it has none).
std::string http_status_failure(int status, const std::string& reason, const std::string& url);

}  // namespace djv
