#pragma once

namespace http {
class XmlHttpRequest;
}

namespace catalogue {

// Waits for a sent request to complete, letting window events run, and gives up once the local
// time read to the whole second lies 5 or more seconds after the start's reading: more than 4 and
// at most 5 seconds after the start. It sleeps in an event loop woken by the request's completion
// or by that second boundary, never spinning.
class ReadinessPoll {
public:
    static constexpr int kGiveUpSeconds = 5;

    // True when the request is complete; false when the poll gave up (or the application quits).
    static bool waitUntilComplete(http::XmlHttpRequest& request);
};

}  // namespace catalogue
