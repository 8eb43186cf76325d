# Typed coordinates on the coordinate pages of a 384 x 288 image: shown
# X = x - 192, shown Y = 144 - y. Enter or leaving the edit applies a
# value; values are clamped into the image, and text that is no number
# keeps the coordinate. The thumbnail scale is 96 / 384 = 0.25.
image name=field.tif w=384 h=288
panels 0
open
start
drag 0 92 64 292 214 2
dump tool
dump messages

type 1110 0 enter         # x1 = 192 + 0
dump tool                 # the focus stays in the edit
dump messages
focus 1111                # leaving after Enter applies the same value again
dump messages
type 1111 0 leave         # y1 = 144 - 0
type 1112 9999 enter      # x2 = 192 + 9999, clamped to 383
type 1113 -5 enter        # y2 = 144 + 5
dump tool
dump objects

type 1112 ab              # typed, not applied yet
dump tool
focus 1113                # letters: x2 stays, the edit shows it again
dump tool
type 1113 "" enter        # empty text: y2 stays
type 1110 - enter         # a lone sign: x1 stays
type 1111 12345 enter     # four characters at most: 1234, y1 clamped to 0
type 1110 -999 leave      # x1 = 192 - 999, clamped to 0
dump tool
dump messages

# While a measurement is being drawn its page shows the live values but
# cannot be used.
click 1011
down 0 40 40
move 0 80 60
dump tool
type 1110 5 enter
up 0 80 60
dump tool

# Three-point: point 3 is absent while the first leg is drawn.
click 1012
down 0 100 200
move 0 200 200
dump tool
up 0 200 200
move 0 150 100
down 0 150 100
up 0 150 100
dump tool
dump messages
type 1214 -192 enter      # x3 = 0
type 1215 -200 leave      # y3 = 344, clamped to 287
dump tool
dump objects
dump messages
png-tool tool-window-dist3.png
