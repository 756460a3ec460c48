// Drains the host's window, keyboard and mouse events into the machine.
#pragma once

void rt_pump_events();
