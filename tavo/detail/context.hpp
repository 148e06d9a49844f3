// The context of the running check: what TAVO_INFO and TAVO_CAPTURE hold in the scopes around it.
#ifndef TAVO_DETAIL_CONTEXT_HPP
#define TAVO_DETAIL_CONTEXT_HPP

#include <string>

namespace tavo::detail {

// One entry, on the stack of the scope that holds it, linked to the one below it. Entries are per
// thread, as scopes are; a check that fails asks its own thread's.
struct context_node {
    void (*write)(context_node const& self, std::string& out);
    context_node* below;
};

inline thread_local context_node* context_top = nullptr;

} // namespace tavo::detail

#endif
