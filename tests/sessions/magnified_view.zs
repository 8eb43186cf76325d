# The view shows the image magnified twice: the points are stored in image
# pixels, the readout shows image pixels from the centre.
image name=tissue.tif w=512 h=512 vw=1024 vh=1024 vmag=2000
panels 0
open
start
move 0 536 518
dump readout
drag 0 536 518 736 318 3
dump objects
dump messages
close 1
dump messages
dump state
