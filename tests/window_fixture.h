#pragma once
// A fresh program folder with a new book, the tests' seams, and the main window loaded on it.
#include <memory>

#include "main_window/main_window.h"
#include "platform/program_folder.h"
#include "platform/ui_seams.h"
#include "store/book.h"
#include "test_home.h"

struct WindowFixture {
  std::unique_ptr<TestHome> home;
  std::unique_ptr<seams::TestSeams> ui;
  std::unique_ptr<MainWindow> main;

  // The folder, the seams and a new book that nothing has opened yet.
  void makeBook() {
    home = std::make_unique<TestHome>();
    ui = std::make_unique<seams::TestSeams>();
    book::create(program_folder::dataFile(), bookFilePassword());
  }
  // The book the main window works on.
  Database& book() { return main->book(); }
  // False when the main window could not load the book.
  [[nodiscard]] bool loadMainWindow() {
    main = std::make_unique<MainWindow>();
    return main->load();
  }
  void tearDown() {
    main.reset();
    ui.reset();
    home.reset();
  }
};
