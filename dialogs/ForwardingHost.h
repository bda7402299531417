#pragma once

// A host that hands every call on to another. A wrapper overrides only what it changes, so that
// whatever else the job asks (a password, the overwrite question) still reaches the host that
// can answer it.

#include "repair/EngineHost.h"

class ForwardingHost : public EngineHost {
public:
    explicit ForwardingHost(EngineHost& inner) : m_inner(inner) {}

    void ShowMessage(const std::string& text) override { m_inner.ShowMessage(text); }
    bool AskYesNo(const std::string& text) override { return m_inner.AskYesNo(text); }
    bool AskPassword(const std::string& source, bool refused, std::string& password) override
    {
        return m_inner.AskPassword(source, refused, password);
    }
    std::string TempFolder() override { return m_inner.TempFolder(); }
    std::tm LocalTime() override { return m_inner.LocalTime(); }

protected:
    EngineHost& m_inner;
};
