# Both animation packs without "cfg.pak": the full pack is there, so the complete edition's logo,
# with the strip of the pack without "cfg.pak", and the reduced menu.
frames=640
shots="420 580"
input=title_and_menu.txt
prepare() { without cfg.pak; with anime-part; with anime-full; }
check()
{
    expect_match 420 312 24 obj/c_003_001.bmp
    expect_match 420 0 568 obj/c_003_002.bmp
    expect_cell 580 274 159 obj/c_003_004.bmp 0
    expect_cell 580 317 272 obj/c_002_009.bmp 0
}
