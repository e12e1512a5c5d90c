#!/usr/bin/env python3
# A GTK window "Formulario" with one button "Guardar" that the accessibility
# bus describes. Prints "ready X Y W H" (the button, root coordinates) once
# shown, then "pressed" and "clicked" as the button gets them.
import gi

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402

window = Gtk.Window(title="Formulario")
window.move(200, 150)
window.set_default_size(360, 200)
box = Gtk.Box()
button = Gtk.Button(label="Guardar")
button.set_size_request(160, 60)
box.pack_start(button, False, False, 60)
window.add(box)
button.connect("pressed", lambda _b: print("pressed", flush=True))
button.connect("clicked", lambda _b: print("clicked", flush=True))


def report():
    if not button.get_mapped() or button.get_allocation().width <= 1:
        return True
    x, y = button.translate_coordinates(window, 0, 0)
    origin = window.get_window().get_origin()
    ox, oy = origin[-2], origin[-1]
    a = button.get_allocation()
    print("ready", ox + x, oy + y, a.width, a.height, flush=True)
    return False


window.connect("destroy", Gtk.main_quit)
window.show_all()
# The manager places and maps the window first; then the button has its place.
GLib.timeout_add(300, report)
Gtk.main()
