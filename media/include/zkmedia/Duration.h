#pragma once

#include "zkmedia/MediaObject.h"

// A time span inside an input, in seconds, bounded by a maximum (the
// input's length; 0 is no maximum). The validators keep the start and end
// in order and inside the maximum: a start above the end is refused, so a
// new span is set up in the order maximum, end, start. A new maximum runs
// the start and then the end through their rules again. Values that are
// not numbers are refused.
class ZKMEDIA_API CDuration : public CPersistObject {
    ZKMEDIA_PERSIST_STUBS(CDuration)
public:
    static constexpr LONG kType = ZkFourCC("dura");
    static constexpr LONG kMaxChanged = ZkFourCC("durb");
    static constexpr LONG kStartChanged = ZkFourCC("durc");
    static constexpr LONG kEndChanged = ZkFourCC("durd");

    CDuration();
    CDuration(const CDuration& other);
    ~CDuration() override;
    CDuration& operator=(const CDuration& other);

    void SaveSelf(CPersistStorage& storage) override;
    // Runs the loaded values through the validators in the set-up order
    // (maximum, end, start), from an empty span.
    void LoadSelf(CPersistStorage& storage) override;

    virtual double ValidateMax(double value);
    virtual void SideEffectMaxChanged();
    virtual double ValidateStart(double value);
    virtual void SideEffectStartChanged() {}
    virtual double ValidateEnd(double value);
    virtual void SideEffectEndChanged() {}

    bool SetMax(double value);
    bool SetStart(double value);
    bool SetEnd(double value);
    // SetEnd(start + length).
    bool SetDuration(double length);
    double GetMax() const { return mMax; }
    double GetStart() const { return mStart; }
    double GetEnd() const { return mEnd; }
    double GetDuration() const { return mEnd - mStart; }

protected:
    double mMax;
    double mStart;
    double mEnd;
};
