#pragma once

namespace qv {

class MainForm;
class PageSource;
class Pause;
class WindowEffects;

// What every procedure of a search works on: the window's elements, the
// window's effects, the web and the failure rule's pause.
struct Context
{
    MainForm& form;
    WindowEffects& effects;
    PageSource& web;
    Pause& pause;
};

} // namespace qv
