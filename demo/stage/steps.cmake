# The story stage's pictures, movie and rule images, drawn by the content maker (README.md lists
# the names).
zt_content_recipe(stage_pictures.cpp)
zt_demo_content(stage)
