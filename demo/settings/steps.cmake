# The settings screen's pictures: tabs, page panels, the pages' buttons, the sound page's bar
# segment and arrows, all drawn by the content maker.
zt_content_recipe(settings_pictures.cpp)
zt_demo_content(settings)
