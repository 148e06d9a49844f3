// vstudio_listener: the plain report under the name IDE users look for.
#ifndef TAVO_VSTUDIO_LISTENER_HPP
#define TAVO_VSTUDIO_LISTENER_HPP

#include "ostream_listener.hpp"

namespace tavo {

// Its failure lines already have the "file:line:" form that such an IDE's output pane links.
using vstudio_listener = ostream_listener;

} // namespace tavo

#endif
