#!/usr/bin/python3
"""A small GTK window at the top-left corner of the screen that offers the
files named on the command line as text/uri-list when dragged (e2e tests)."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402

uris = [GLib.filename_to_uri(p, None) for p in sys.argv[1:]]
win = Gtk.Window(title="kelvane-drag-source")
win.set_default_size(200, 200)
win.move(0, 0)
box = Gtk.EventBox()
box.add(Gtk.Label(label="drag me"))
box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY)
box.drag_source_add_uri_targets()
box.connect("drag-data-get", lambda w, ctx, data, info, time: data.set_uris(uris))
win.add(box)
win.connect("destroy", Gtk.main_quit)
win.show_all()
Gtk.main()
