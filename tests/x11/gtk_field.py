#!/usr/bin/env python3
# A GTK window with one text field. Its title is "campo" while the field is
# empty and "campo:" followed by the field's text once something is typed or
# pasted into it, so that a test reads the field from the window's title.
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

window = Gtk.Window(title="campo")
window.move(120, 420)
window.set_default_size(360, 80)
field = Gtk.Entry()
window.add(field)
field.connect("changed", lambda f: window.set_title("campo:" + f.get_text()))
window.connect("destroy", Gtk.main_quit)
window.show_all()
field.grab_focus()
Gtk.main()
