# The paste window copies the measurement shown in the tool window onto
# other images at the same image pixels: onto each image clicked in click
# mode, onto every selected eligible image at the press of the execute
# button. Each copy is recalculated with its own image's pixel size.
image name=source.tif                       # 512 x 512: k = 0.5
image name=small.tif w=256 h=256            # k = 0.25; point 2 lies outside
image name=scan.BMP selected=1              # never receives a copy
image name=full.tif selected=1              # holds four result blocks
image name=C:\scans.bmp\frame7              # no extension
foreign 3 10 TCrossScale
foreign 3 9 TOvRoiInfo
foreign 3 10 TGridScale
foreign 3 9 TMnRoiInfo
panels 0 1 2 3 4
open
start
drag 0 100 100 220 260 2
dump messages

paste-open
dump tool
dump paste
dump messages
png-paste paste-window.png

down 0 150 150        # the source image: no copy, a redraw
down 1 10 10          # a copy onto image 1
up 1 10 10            # ignored
down 1 20 20          # already has its copy: a redraw only
down 2 10 10          # ".BMP": nothing
click 1031            # the tool window is disabled
key delete            # Delete does nothing while the window is open
move 1 30 40          # the readout still follows the mouse
dump readout
dump messages

paste-mode selected
dump paste
down 3 10 10          # clicks paste nothing in this mode
select 4              # the user selects image 4 in the host meanwhile
paste-exec            # images 3 and 4; image 2 is skipped
paste-exec            # no further copies, the redraws again
dump messages
paste-mode click
down 3 10 10          # marked already: a redraw only
paste-close
dump paste
dump tool
dump messages

# Opened again with the two-point tool active: the marks start afresh, a
# press pastes instead of placing, and closing sends cursor 37.
click 1011
paste-open
dump tool
down 1 10 10
paste-close caption
dump paste
dump tool
dump messages
dump objects
