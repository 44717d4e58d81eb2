#pragma once
// Learn game sounds: the lessons menu, and the two lessons whose explanations
// each come with the very sound the match plays.
#include <cstdint>

[[nodiscard]] bool EnterLessons();
void LessonsTick();
void LessonsKey(uint32_t key);
[[nodiscard]] bool StartLesson1();
[[nodiscard]] bool StartLesson2();
void Lesson1Key(uint32_t key);
void Lesson2Key(uint32_t key);
void BackToLessons();
