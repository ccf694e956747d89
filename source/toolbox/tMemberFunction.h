#pragma once
// The class and the result of a member function pointer given as a template argument, so that a
// toolbox template names only the operations it binds.

namespace nACQRT100 {

template <class Pointer>
struct tMemberFunction;

template <class Class, class Result, class... Arguments>
struct tMemberFunction<Result (Class::*)(Arguments...)> {
  using tClass = Class;
  using tResult = Result;
};

template <class Class, class Result, class... Arguments>
struct tMemberFunction<Result (Class::*)(Arguments...) const> {
  using tClass = const Class;
  using tResult = Result;
};

template <auto kFunction>
using tClassOf = typename tMemberFunction<decltype(kFunction)>::tClass;
template <auto kFunction>
using tResultOf = typename tMemberFunction<decltype(kFunction)>::tResult;

}  // namespace nACQRT100
