#include "qk/lumera/widgets/WindowFrame.hpp"

#include <utility>

namespace qk::lumera {

void WindowFrame::init() {
    CustomWidgetT::init();
    // Taken out of the named sub-widgets: the window alone drags by it, and the frame cycle
    // does not empty it.
    handle_ = &takeSub<Widget>("handle");
    handle_->enableStyle("active");
}

void WindowFrame::onFrameEnd() {
    nativeCloseRequested = false;
    CustomWidgetT::onFrameEnd();
}

WindowFrame& WindowFrame::text(std::string t) {
    text_.set(*this, std::move(t));
    return *this;
}

void WindowFrame::registerProperties() {
    PropertyList& l = properties();
    if (!l.empty()) return;
    l.add(
        linkedProperty<bool, WindowFrame>("minimizeClicked", &WindowFrame::minimizeClicked_, true));
    l.add(
        linkedProperty<bool, WindowFrame>("maximizeClicked", &WindowFrame::maximizeClicked_, true));
    // Linked as the others are, but read through closeClicked(), which counts a native close.
    Property close =
        linkedProperty<bool, WindowFrame>("closeClicked", &WindowFrame::closeClicked_, true);
    close.getter = [link = close.getter](IPropertySupport& h, const std::any& binding) -> std::any {
        link(h, binding);
        const WindowFrame* f = &detail::holderAs<WindowFrame>(h, "closeClicked");
        return PropertyGetter<bool>([f] { return f->closeClicked(); });
    };
    l.add(std::move(close));
    l.add(linkedProperty<std::string, WindowFrame>("text", &WindowFrame::text_));
}

}  // namespace qk::lumera
