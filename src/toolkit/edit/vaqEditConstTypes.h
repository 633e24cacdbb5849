#pragma once

// Side of the edit a caption label sits on.
enum TvaqcxLabelPos { lpLeft, lpRight, lpTop, lpBottom };

// Style state of an edit; binding sets estStandard.
enum TvaqEditStyleTyp { estNone, estStandard, estReadOnly, estError };

// Implemented by the program's text, currency, date, rich-text, button and lookup edits.
// Nothing asks the capabilities; rich-text edits answer false, the others true.
class IvaqCustomEdit
{
public:
    virtual ~IvaqCustomEdit() = default;
    virtual bool EditCapability1() const = 0;
    virtual bool EditCapability2() const = 0;
    virtual bool EditCapability3() const = 0;
};

// Marker of the button edits.
class IvaqButtonEdit
{
public:
    virtual ~IvaqButtonEdit() = default;
};
