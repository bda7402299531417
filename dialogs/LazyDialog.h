#pragma once

// A process-wide dialog object built on first use.
//
// The long-lived dialogs (g_dlgAnalysis, g_dlgFileSaving) are single objects shown modally again
// and again, but a widget cannot exist before the QApplication does, so the object is created the
// first time it is reached. It is never destroyed: the process ends through KillOwnProcess, and a
// destructor running after the QApplication has gone could only do harm.
template <class T> class LazyDialog {
public:
    T& operator*() { return Get(); }
    T* operator->() { return &Get(); }

private:
    T& Get()
    {
        if (!m_pDialog)
            m_pDialog = new T();
        return *m_pDialog;
    }

    T* m_pDialog = nullptr;
};
