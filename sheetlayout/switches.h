#pragma once
// The spreadsheet's alerts, screen updating and events off for a run of steps and on again at
// its end, whatever happened in between: on the application the written workbook lives in.

namespace sheet {
class Application;
}

namespace layout {

class SwitchesOff {
public:
    // A null application switches nothing.
    explicit SwitchesOff(sheet::Application* app, bool alerts = true, bool screen = true, bool events = true);
    ~SwitchesOff();
    SwitchesOff(const SwitchesOff&) = delete;
    SwitchesOff& operator=(const SwitchesOff&) = delete;

private:
    sheet::Application* app_;
};

// The spreadsheet's events off for a run of writes that must not raise them, and set back to
// what they were at its end.
class EventsHeld {
public:
    explicit EventsHeld(sheet::Application& app);
    ~EventsHeld();
    EventsHeld(const EventsHeld&) = delete;
    EventsHeld& operator=(const EventsHeld&) = delete;

private:
    sheet::Application& app_;
    bool was_;
};

} // namespace layout
