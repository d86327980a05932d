#pragma once

namespace qv {

class EngineHosts;
class MainForm;
class PageOutcomeSink;
class PageSource;
class Pause;
class WindowEffects;

// What every procedure of a search works on: the window's elements, the
// window's effects, the web, the failure rule's pause and the engines' hosts.
struct Context
{
    MainForm& form;
    WindowEffects& effects;
    PageSource& web;
    Pause& pause;
    const EngineHosts& hosts;
    PageOutcomeSink* outcomes = nullptr; // told of each verified page's outcome; none when null
};

} // namespace qv
