// ide_listener: the listener a test program names, so switching IDEs touches one line here.
#ifndef TAVO_IDE_LISTENER_HPP
#define TAVO_IDE_LISTENER_HPP

#include "eclipse_listener.hpp"
#include "vstudio_listener.hpp"

namespace tavo {

using ide_listener = eclipse_listener;

} // namespace tavo

#endif
