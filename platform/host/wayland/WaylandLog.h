// What libwayland says of itself. Its messages are kept, not printed: each comes as the
// connection breaks (a request that could not be made or sent, the compositor's protocol
// error), and the one line the process then ends with says it.
#pragma once

#include <string>

namespace toolbox {

class WaylandLog {
public:
    // Routes libwayland's messages here, for the whole process: libwayland has one handler
    // and gives it no object, which is why what it says is kept in this class's statics.
    static void install();
    // The connection has gone well since: what was said before explains nothing to come.
    static void forget();
    // The compositor's protocol error, "interface@id: error code: message", or empty.
    static const std::string& protocolError();
    // The first other message since forget(), or empty: later ones follow from it.
    static const std::string& said();
};

}  // namespace toolbox
