#pragma once
// Errors in data-aware controls. A control's slot runs inside Qt's own
// code (a click, a key, a selection change); an exception must not unwind
// through it. Such slots catch everything and raise it again from a
// queued call of their own, where the application's exception handling
// meets it directly.

#include <exception>
#include <functional>

namespace Db {

void RaiseLater(std::exception_ptr AError);

// Runs AWork; an exception is raised again later instead of leaving here.
// AOnError runs first, to put the control back in order.
void Guarded(const std::function<void()>& AWork, const std::function<void()>& AOnError = {});

} // namespace Db
