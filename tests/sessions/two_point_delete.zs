# One two-point measurement beside another plug-in's selected block: its
# result block takes the next letter, Delete removes only it, and a normal
# close tells the host the analysis has ended.
image name=cells.tif w=512 h=512
foreign 0 10 TCrossScale 1
panels 0
open
start
version
drag 0 100 100 200 150 2
dump objects
dump messages
dump readout
key delete
dump objects
dump messages
close
dump messages
dump state
