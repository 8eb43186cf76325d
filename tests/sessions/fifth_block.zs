# Four result blocks of other plug-ins fill the image; a new measurement
# evicts the first of them and takes over its letter, the others move up.
image name=grid.tif w=400 h=300
foreign 0 10 TCrossScale
foreign 0 9 TOvRoiInfo
foreign 0 3 TLineProfile 1
foreign 0 10 TGridScale
foreign 0 9 TMnRoiInfo
panels 0 0
open 8 5
start
drag 0 188 116 305 157 1
dump objects
dump messages
