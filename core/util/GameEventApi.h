#pragma once
// A builder for analytics events aimed at chosen back-ends. Sending is left to
// the back-ends' own senders: this one only records the event.
#include <optional>
#include <string>

namespace Tolvar::Core {

class IEventSender {
public:
    virtual ~IEventSender() = default;
    virtual IEventSender& SetEventOwner(bool isAppsFlyer, bool isFirebase, bool isGameAnalytics, bool isFacebook) = 0;
    virtual IEventSender& SetEvent(std::string eventName) = 0;
    virtual IEventSender& SetEvent(std::string eventName, float value) = 0;
    virtual IEventSender& SendEvent() = 0;
};

class GameEventApi : public IEventSender {
public:
    GameEventApi& SetEventOwner(bool isAppsFlyer, bool isFirebase, bool isGameAnalytics, bool isFacebook) override {
        _isAppsFlyer = isAppsFlyer;
        _isFirebase = isFirebase;
        _isGameAnalytics = isGameAnalytics;
        _isFacebook = isFacebook;
        return *this;
    }
    GameEventApi& SetEvent(std::string eventName) override {
        _eventName = std::move(eventName);
        return *this;
    }
    GameEventApi& SetEvent(std::string eventName, float value) override {
        _eventName = std::move(eventName);
        _value = value;
        return *this;
    }
    /// Sends nothing.
    GameEventApi& SendEvent() override { return *this; }

    /// Clears the value and the four flags and empties the name.
    void ResetEventApi() {
        _value.reset();
        _isGameAnalytics = _isAppsFlyer = _isFacebook = _isFirebase = false;
        _eventName.clear();
    }

    bool IsGameAnalytics() const { return _isGameAnalytics; }
    bool IsAppsFlyer() const { return _isAppsFlyer; }
    bool IsFacebook() const { return _isFacebook; }
    bool IsFirebase() const { return _isFirebase; }
    const std::string& EventName() const { return _eventName; }
    const std::optional<float>& Value() const { return _value; }

private:
    bool _isGameAnalytics = false;
    bool _isAppsFlyer = false;
    bool _isFacebook = false;
    bool _isFirebase = false;
    std::string _eventName;
    std::optional<float> _value;
};

} // namespace Tolvar::Core
