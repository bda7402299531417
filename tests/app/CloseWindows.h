#pragma once

#include "platform/WindowLookup.h"

#include <cstring>
#include <xcb/xcb.h>

// Asks every shown top-level window with this caption to close, as a window manager's close
// button does (WM_DELETE_WINDOW). Returns how many windows were asked. A window that is not yet
// shown is left alone: closing it before its dialog runs would not end the dialog.
inline int CloseWindowsTitled(const QString& caption)
{
    const std::vector<uint32_t> windows = FindTopLevelWindows(caption);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    int asked = 0;
    for (uint32_t window : windows) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!shown)
            continue;
        ++asked;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
    xcb_disconnect(connection);
    return asked;
}
