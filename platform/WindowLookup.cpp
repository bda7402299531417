#include "platform/WindowLookup.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XcbReply<T> Owned(T* reply)
{
    return XcbReply<T>(reply, &std::free);
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, uint16_t(strlen(name)), name);
    const auto reply = Owned(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The children of all the given windows, asked for in one batch.
std::vector<xcb_window_t> ChildrenOf(xcb_connection_t* connection, const std::vector<xcb_window_t>& parents)
{
    std::vector<xcb_query_tree_cookie_t> cookies;
    for (xcb_window_t parent : parents)
        cookies.push_back(xcb_query_tree(connection, parent));
    std::vector<xcb_window_t> children;
    for (const xcb_query_tree_cookie_t& cookie : cookies) {
        const auto reply = Owned(xcb_query_tree_reply(connection, cookie, nullptr));
        if (!reply)
            continue;
        const xcb_window_t* first = xcb_query_tree_children(reply.get());
        children.insert(children.end(), first, first + xcb_query_tree_children_length(reply.get()));
    }
    return children;
}

class CaptionMatcher {
public:
    CaptionMatcher(xcb_connection_t* connection, const QString& caption)
        : m_connection(connection), m_netWmName(InternAtom(connection, "_NET_WM_NAME")),
          m_utf8String(InternAtom(connection, "UTF8_STRING")), m_caption(caption)
    {
    }

    // Asks for both names of every window at once, then reads the answers.
    std::vector<xcb_window_t> Matching(const std::vector<xcb_window_t>& windows) const
    {
        std::vector<xcb_get_property_cookie_t> cookies;
        for (xcb_window_t window : windows) {
            cookies.push_back(NameRequest(window, m_netWmName));
            cookies.push_back(NameRequest(window, XCB_ATOM_WM_NAME));
        }
        std::vector<xcb_window_t> matching;
        for (size_t i = 0; i < cookies.size(); ++i) {
            const auto reply = Owned(xcb_get_property_reply(m_connection, cookies[i], nullptr));
            const xcb_window_t window = windows[i / 2];
            if (reply && Decode(reply.get()) == m_caption && (matching.empty() || matching.back() != window))
                matching.push_back(window);
        }
        return matching;
    }

private:
    xcb_get_property_cookie_t NameRequest(xcb_window_t window, xcb_atom_t property) const
    {
        // 1024 32-bit units cover any caption a window title can show.
        return xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    }

    QString Decode(xcb_get_property_reply_t* reply) const
    {
        if (reply->type == XCB_ATOM_NONE || reply->format != 8)
            return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        return reply->type == m_utf8String ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
    }

    xcb_connection_t* m_connection;
    xcb_atom_t m_netWmName;
    xcb_atom_t m_utf8String;
    QString m_caption;
};

// The windows with this caption on an open connection.
std::vector<xcb_window_t> FindOnConnection(xcb_connection_t* connection, const QString& caption)
{
    const CaptionMatcher matcher(connection, caption);
    std::vector<xcb_window_t> roots;
    for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection)); screens.rem; xcb_screen_next(&screens))
        roots.push_back(screens.data->root);
    // Reparenting window managers put each client window inside a frame of their own, and take it
    // out again when it is hidden: the tree is read in one piece, with the window manager held
    // off, or a window moving between frame and root could be missed.
    xcb_grab_server(connection);
    const std::vector<xcb_window_t> topLevel = ChildrenOf(connection, roots);
    std::vector<uint32_t> found = matcher.Matching(topLevel);
    const std::vector<xcb_window_t> framed = matcher.Matching(ChildrenOf(connection, topLevel));
    xcb_ungrab_server(connection);
    xcb_flush(connection);
    found.insert(found.end(), framed.begin(), framed.end());
    return found;
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// The request a pager sends (source 2): window managers honour it without focus-stealing checks.
void AskWindowManagerToActivate(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Mapped, or minimised by a window manager (WM_STATE IconicState). A window the program has
// hidden is neither: it must stay hidden.
bool IsShown(xcb_connection_t* connection, xcb_window_t window)
{
    const auto attributes =
        Owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
        return true;
    constexpr uint32_t kIconicState = 3;
    const xcb_atom_t wmState = InternAtom(connection, "WM_STATE");
    const auto state = Owned(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, wmState, wmState, 0, 1), nullptr));
    return state && xcb_get_property_value_length(state.get()) >= 4
           && *static_cast<const uint32_t*>(xcb_get_property_value(state.get())) == kIconicState;
}

// An open connection to the display, closed at scope exit; null without a reachable display.
using Connection = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>;

Connection Connect()
{
    Connection connection(xcb_connect(nullptr, nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        connection.reset();
    return connection;
}

} // namespace

std::vector<uint32_t> FindTopLevelWindows(const QString& caption)
{
    const Connection connection = Connect();
    if (!connection)
        return {};
    const std::vector<xcb_window_t> found = FindOnConnection(connection.get(), caption);
    return std::vector<uint32_t>(found.begin(), found.end());
}

bool BringTopLevelWindowForward(const QString& caption)
{
    const Connection connection = Connect();
    if (!connection)
        return false;
    const std::vector<xcb_window_t> found = FindOnConnection(connection.get(), caption);
    if (found.empty())
        return false;
    // The windows are found in stacking order, bottom first: the last shown one is in front. A
    // window that is not shown yet (its program is starting) is taken when no other is shown.
    const auto shown = std::find_if(found.rbegin(), found.rend(),
                                    [&](xcb_window_t window) { return IsShown(connection.get(), window); });
    const xcb_window_t window = shown != found.rend() ? *shown : found.back();
    AskWindowManagerToActivate(connection.get(), RootOf(connection.get(), window), window);
    xcb_map_window(connection.get(), window);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection.get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(connection.get(), XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(connection.get());
    // Waits until the server has taken the requests, so the caller finds the window in front.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr));
    return true;
}

bool TopLevelWindowExists(const QString& caption)
{
    return !FindTopLevelWindows(caption).empty();
}
