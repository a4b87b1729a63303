#pragma once
// The controls the window descriptions use besides the layout.
#include <string>

#include "toolkit/Control.h"

namespace toolkit {

// Static text.
class CLabelUI : public CControlUI {
public:
    std::wstring GetClass() const override { return L"Label"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool IsEndEllipsis() const { return endEllipsis_; }

private:
    bool endEllipsis_ = false;
};

// A push button: a completed click sends "click".
class CButtonUI : public CLabelUI {
public:
    enum class State { Normal, Hot, Pushed, Disabled };

    std::wstring GetClass() const override { return L"Button"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool IsClickable() const override { return true; }
    bool TakesMouseInCaption() const override { return true; }
    void Activate() override;

    State GetState() const;
    void SetHot(bool hot);
    void SetPushed(bool pushed);
    // The image drawn for the current state (the normal one when the state has none).
    virtual const ImageRef& GetStateImage() const;
    const ImageRef& GetNormalImage() const { return normal_; }
    const ImageRef& GetHotImage() const { return hot_; }
    const ImageRef& GetPushedImage() const { return pushed_; }
    const ImageRef& GetDisabledImage() const { return disabled_; }

private:
    ImageRef normal_, hot_, pushed_, disabled_;
    bool isHot_ = false;
    bool isPushed_ = false;
};

// A check box: a click sends "click", then toggles the state and sends "selectchanged".
class COptionUI : public CButtonUI {
public:
    std::wstring GetClass() const override { return L"Option"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void Activate() override;
    const ImageRef& GetStateImage() const override;

    bool IsSelected() const { return selected_; }
    // Changes the state; sends "selectchanged" when it changed and notify is true.
    void Selected(bool selected, bool notify = true);

private:
    ImageRef selectedImage_;
    bool selected_ = false;
};

// A one-line edit field; the user's typing replaces its text and sends "textchanged".
class CEditUI : public CLabelUI {
public:
    std::wstring GetClass() const override { return L"Edit"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool TakesMouseInCaption() const override { return true; }
    UiColor GetNativeBkColor() const { return nativeBkColor_; }
    bool IsReadOnly() const { return readOnly_; }
    // What the user typed; false (nothing changes) when the field cannot take input.
    bool TypeText(const std::wstring& text);

private:
    UiColor nativeBkColor_ = 0;
    bool readOnly_ = false;
};

// An animated image (GIF frames, or one still image). With autosize a floating control
// takes the image's size from its pos origin.
class CGifAnimUI : public CControlUI {
public:
    std::wstring GetClass() const override { return L"GifAnim"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void DoInit() override;
    UiSize AutoSize() const override;

    bool IsAutoSize() const { return autoSize_; }
    bool IsPlaying() const { return playing_; }
    UiSize GetImageSize() const { return imageSize_; }
    int GetFrameCount() const { return frames_; }  // 0: the image is missing or unreadable
    void PlayGif() { playing_ = frames_ > 0; }
    void StopGif() { playing_ = false; }

private:
    bool autoSize_ = false;
    bool autoPlay_ = true;
    bool playing_ = false;
    UiSize imageSize_;
    int frames_ = 0;
};

// A horizontal progress bar; the value always stays within min and max.
class CProgressUI : public CLabelUI {
public:
    std::wstring GetClass() const override { return L"Progress"; }
    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    int GetMinValue() const { return min_; }
    int GetMaxValue() const { return max_; }
    int GetValue() const { return value_; }
    void SetValue(int value);  // clamped; redraws when it changed
    const ImageRef& GetForeImage() const { return foreImage_; }
    // The part of the bar the fill covers.
    UiRect GetFillRect() const;

private:
    int min_ = 0;
    int max_ = 100;
    int value_ = 0;
    ImageRef foreImage_;
};

}  // namespace toolkit
