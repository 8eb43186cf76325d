# The demo: one picture of cells shown in two panels. Panel 0 shows it
# 1:1; panel 1 shows a second view of the same file, magnified twice and
# turned by a quarter turn. The same two measurements are placed in each
# view with the mouse, at the view pixels where the same image points
# appear, so the result blocks agree and the overlay follows the view.
image name=cells.tif
image name=cells.tif vmag=2000 vorient=1
slots 0 1
panels 0 1
open
start

echo "-- two-point distance, panel 0"
drag 0 180 200 330 260 8
echo "-- three-point angle, panel 0"
click 1012
down 0 200 320
move 0 270 325
move 0 340 330
up 0 340 330
move 0 300 260
move 0 230 200
down 0 230 200
up 0 230 200

# Panel 1 maps image pixel (x, y) to view pixel (766 - 2y, 2x - 256).
echo "-- two-point distance, panel 1 (magnified, turned)"
click 1011
drag 1 366 104 246 404 8
echo "-- three-point angle, panel 1 (magnified, turned)"
click 1012
down 1 126 144
move 1 116 284
move 1 106 424
up 1 106 424
move 1 236 314
move 1 366 204
down 1 366 204
up 1 366 204

repaint 0
repaint 1
png 0 panel0-one-to-one.png
png 1 panel1-magnified-turned.png
dump objects
close
