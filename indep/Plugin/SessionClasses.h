#pragma once
// Two abstract interface classes that the module exports so that other
// modules of the host can derive from them. They carry no data and no
// behaviour; only their members and the shape of their virtual tables count.

#define TANDREL_EXPORT __attribute__((visibility("default")))

class TANDREL_EXPORT RQSession {
public:
  RQSession(const RQSession&);
  /// Copies nothing and answers the object.
  RQSession& operator=(const RQSession&);
  virtual ~RQSession();

  virtual void Operation1() = 0;
  virtual void Operation2() = 0;
  virtual void Operation3() = 0;
  virtual void Operation4() = 0;
  virtual void Operation5() = 0;
  virtual void Operation6() = 0;
  virtual void Operation7() = 0;

protected:
  RQSession();
};

class TANDREL_EXPORT RenderZQSession {
public:
  RenderZQSession();
  RenderZQSession(const RenderZQSession&);
  /// Copies nothing and answers the object.
  RenderZQSession& operator=(const RenderZQSession&);
  virtual ~RenderZQSession();

  virtual void Operation1() = 0;
  virtual void Operation2() = 0;
  virtual void Operation3() = 0;
  virtual void Operation4() = 0;
  virtual void Operation5() = 0;
  virtual void Operation6() = 0;
  virtual void Operation7() = 0;
  virtual void Operation8() = 0;
  virtual void Operation9() = 0;
  virtual void Operation10() = 0;
};

// On this platform a virtual destructor takes two virtual-table slots (the
// complete and the deleting destructor), so the tables hold 9 and 12 function
// slots after their offset-to-top and type-information words.
