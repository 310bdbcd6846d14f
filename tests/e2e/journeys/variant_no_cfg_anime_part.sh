# The partial animation pack without "cfg.pak": the anime edition's logo and strip, and the
# reduced menu of three buttons (the anime gallery, settings and quit).
frames=640
shots="420 580"
input=title_and_menu.txt
prepare() { without cfg.pak; with anime-part; }
check()
{
    expect_match 420 312 24 obj/c_003_000.bmp
    expect_match 420 0 568 obj/c_003_002.bmp
    expect_cell 580 274 159 obj/c_003_004.bmp 0
    expect_cell 580 330 215 obj/c_002_008.bmp 0
    expect_cell 580 317 272 obj/c_002_009.bmp 0
    expect_no_match 580 329 215 obj/c_002_003.bmp --from 0 0 142 40
    expect_no_match 580 348 272 obj/c_002_004.bmp --from 0 0 104 40
}
