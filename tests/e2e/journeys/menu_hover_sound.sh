# The hover sound: nothing is heard until the pointer enters a menu button, then the one short blip
# of "se\se_233.ogg".
frames=760
shots="640"
check()
{
    expect_exit 0
    expect_cell 640 329 215 obj/c_002_003.bmp 1
    expect_silent_until 600
    # The hover blip is loud for about a tenth of a second (the press sound for twice as long).
    expect_sound_from 600 0.05 0.15
}
